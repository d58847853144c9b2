#pragma once

#include <optional>
#include <string_view>

namespace platform::picture {

// Which way a texture's rows and columns run, from its KTXorientation
// metadata: KTX2 writes "rd" (right, down: the default), KTX 1 "S=r,T=d".
struct KtxOrientation {
    bool rightToLeft = false;
    bool bottomUp = false;
};

// The key/value metadata of a KTX file: each pair its length (in the file's
// byte order), the key, a NUL, the value, padding to 4 bytes. A pair that
// runs past the block ends the reading: metadata never fails a picture.
class KtxMetadata {
  public:
    KtxMetadata(std::string_view block, bool bigEndian) : block_(block), bigEndian_(bigEndian) {}

    // The value of `key`, as stored (a string keeps its NUL).
    std::optional<std::string_view> value(std::string_view key) const;
    KtxOrientation orientation() const;

  private:
    std::string_view block_;
    bool bigEndian_;
};

}  // namespace platform::picture
