// The window icon on Windows: the icon file loaded by the system at its
// small and large icon sizes (GetSystemMetrics), from the current folder or
// beside the .exe, else the icon resource built into the .exe (rackbook.rc).
#include "app/WindowIcon.h"

#include "file/WideText.h"

#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <windows.h>

namespace {

// The resource number of the icon in rackbook.rc.
constexpr int kIconResource = 1;

// The folder of the running .exe, with its closing backslash.
std::wstring programFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return std::wstring();
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    const std::size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

HICON iconFromFile(const std::wstring& path, int metricX, int metricY) {
    return static_cast<HICON>(::LoadImageW(nullptr, path.c_str(), IMAGE_ICON,
                                           ::GetSystemMetrics(metricX), ::GetSystemMetrics(metricY),
                                           LR_LOADFROMFILE));
}

HICON iconFromProgram(int metricX, int metricY) {
    return static_cast<HICON>(
        ::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kIconResource), IMAGE_ICON,
                     ::GetSystemMetrics(metricX), ::GetSystemMetrics(metricY), LR_DEFAULTCOLOR));
}

// The icon at one size: the file as named, the file beside the .exe, the
// .exe's own.
HICON loadIcon(const std::string& path, int metricX, int metricY) {
    const std::wstring wide = wideText(path);
    if (HICON icon = iconFromFile(wide, metricX, metricY))
        return icon;
    const std::wstring beside = programFolder() + wide;
    if (HICON icon = iconFromFile(beside, metricX, metricY))
        return icon;
    return iconFromProgram(metricX, metricY);
}

} // namespace

bool setWindowIcon(Fl_Window* window, const std::string& path) {
    // The icons live as long as the program: the toolkit keeps the handles.
    HICON large = loadIcon(path, SM_CXICON, SM_CYICON);
    HICON little = loadIcon(path, SM_CXSMICON, SM_CYSMICON);
    if (large == nullptr && little == nullptr)
        return false;
    window->icons(large != nullptr ? large : little, little != nullptr ? little : large);
    return true;
}
