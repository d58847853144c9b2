#pragma once

namespace platform::picture::helper {

// Loads everything the codecs would otherwise fetch from files on first use:
// every Qt image-format plugin and libjpeg-turbo's and Qt's JPEG paths.
// Afterwards decoding opens no file, but for a metafile's text.
void WarmUpCodecs();

// Opens the fonts libwmf draws a metafile's text with. Only a helper started
// for a metafile loads them: held by the server, their pages would stay in
// it and in every helper waiting, for the few folders that hold metafiles.
void PrepareMetafileFonts();

}  // namespace platform::picture::helper
