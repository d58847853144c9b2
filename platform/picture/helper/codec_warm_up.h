#pragma once

namespace platform::picture::helper {

// Loads everything the codecs would otherwise fetch from files on first use:
// every Qt image-format plugin, libjpeg-turbo's and Qt's JPEG paths, and the
// fonts libwmf draws text with. Afterwards decoding opens no file.
void WarmUpCodecs();

}  // namespace platform::picture::helper
