#pragma once

#include <string>
#include <string_view>

namespace testsupport {

// A fresh folder under the system's temporary folder, removed with all its
// contents (read-only parts included) when the object goes away.
class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    // path() + "/" + name, as raw bytes.
    std::string file(std::string_view name) const;
    // Writes bytes to path() / name (creating parent folders) and returns the full path.
    std::string write(std::string_view name, std::string_view bytes) const;
    std::string makeFolder(std::string_view name) const;

  private:
    std::string path_;
};

std::string ReadFileBytes(const std::string& path);

}  // namespace testsupport
