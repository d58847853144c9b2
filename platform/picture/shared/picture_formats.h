#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The picture formats the loader reads, as users and desktops know them: the
// one list from which the "All Pictures" filter, the launcher's MIME types
// and the README's list of formats are made (tests hold the launcher and the
// README to it). The loader itself tells formats by their content; only
// formats without a magic number also look at the name.
namespace platform::picture {

struct PictureFormat {
    std::string_view name;       // as the README lists it
    std::string_view suffixes;   // file name suffixes, lower case, separated by spaces
    std::string_view mimeTypes;  // the shared MIME database's type, then the aliases
                                 // desktops use for it, separated by spaces
};

// TGA has no magic number: the loader tries it for a file with one of its
// suffixes (or with the TGA 2.0 footer).
inline constexpr PictureFormat kTgaFormat{"TGA", "tga tpic", "image/x-tga image/x-targa image/tga"};

// In the order the "All Pictures" filter lists them.
inline constexpr std::array kPictureFormats{
    PictureFormat{"BMP and DIB", "bmp dib", "image/bmp image/x-bmp image/x-ms-bmp"},
    PictureFormat{"GIF", "gif", "image/gif"},
    PictureFormat{"JPEG", "jpg jpeg jpe", "image/jpeg image/pjpeg"},
    PictureFormat{"Windows icons", "ico", "image/vnd.microsoft.icon image/x-icon"},
    PictureFormat{"Windows cursors", "cur", "image/x-win-bitmap"},
    PictureFormat{"Windows metafiles (WMF)", "wmf", "image/wmf image/x-wmf image/x-win-metafile"},
    PictureFormat{"PNG", "png", "image/png"},
    kTgaFormat,
    PictureFormat{"TIFF", "tif tiff", "image/tiff"},
    PictureFormat{"WebP", "webp", "image/webp"},
    PictureFormat{"Netpbm (PPM, PGM, PBM, PNM)", "ppm pgm pbm pnm",
                  "image/x-portable-pixmap image/x-portable-graymap image/x-portable-bitmap "
                  "image/x-portable-anymap"},
    PictureFormat{"XPM", "xpm", "image/x-xpixmap image/x-xpm"},
    PictureFormat{"XBM", "xbm", "image/x-xbitmap"},
    PictureFormat{"WBMP", "wbmp", "image/vnd.wap.wbmp"},
    PictureFormat{"Apple icons (ICNS)", "icns", "image/x-icns"},
    PictureFormat{"MNG (first frame)", "mng", "video/x-mng image/x-mng"},
    PictureFormat{"DDS textures", "dds", "image/x-dds image/vnd-ms.dds"},
    PictureFormat{"KTX and KTX2 textures", "ktx ktx2", "image/ktx image/ktx2"},
    PictureFormat{"Radiance HDR", "hdr", "image/vnd.radiance image/x-hdr"},
    PictureFormat{"OpenEXR", "exr", "image/x-exr"},
    PictureFormat{"Photoshop (PSD, PSB)", "psd psb",
                  "image/vnd.adobe.photoshop image/x-psd image/psd image/x-photoshop"},
};

// The entries of one of a format's lists.
inline std::vector<std::string_view> ListEntries(std::string_view list) {
    std::vector<std::string_view> entries;
    while (!list.empty()) {
        const std::size_t space = list.find(' ');
        entries.push_back(list.substr(0, space));
        list.remove_prefix(space == std::string_view::npos ? list.size() : space + 1);
    }
    return entries;
}

// The longest suffix a file name is known by here, with room to spare.
inline constexpr std::size_t kLongestSuffix = 15;

// What follows the last dot of a path's file name, in lower case, as the
// formats list suffixes; empty when there is no dot or what follows is longer
// than any suffix. Only ASCII letters change case: the name's bytes need not
// be text.
inline std::string NameSuffix(std::string_view path) {
    const std::string_view name = path.substr(path.rfind('/') + 1);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || name.size() - dot - 1 > kLongestSuffix) return {};
    std::string suffix(name.substr(dot + 1));
    for (char& c : suffix)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return suffix;
}

// Whether `suffix` (as NameSuffix gives it) is one of the format's.
inline bool HasSuffix(const PictureFormat& format, std::string_view suffix) {
    for (const std::string_view listed : ListEntries(format.suffixes))
        if (listed == suffix) return true;
    return false;
}

}  // namespace platform::picture
