// Reads the version resource of a program or DLL as Windows shows it in the file's
// properties, and checks it against the version the build was given: the fixed file and
// product versions, the file type, and the version, product and file-name texts.
//
// Usage: version_info FILE VERSION   (VERSION as major.minor.patch)
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace
{

// The text value name of the resource's US English, UTF-16 string table; "" when absent.
std::wstring StringValue(std::vector<unsigned char> &info, const wchar_t *name)
{
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
    wchar_t *text = nullptr;
    UINT units = 0;
    if (!VerQueryValueW(info.data(), path.c_str(), reinterpret_cast<void **>(&text), &units) ||
        !text)
        return L"";
    return std::wstring(text, wcsnlen(text, units));
}

bool Expect(const char *what, const std::wstring &got, const std::wstring &want)
{
    if (got == want)
        return true;
    fprintf(stderr, "version_info: %s is \"%ls\", expected \"%ls\"\n", what, got.c_str(),
            want.c_str());
    return false;
}

} // namespace

int wmain(int argc, wchar_t **argv)
{
    unsigned major = 0, minor = 0, patch = 0;
    if (argc != 3 || swscanf(argv[2], L"%u.%u.%u", &major, &minor, &patch) != 3) {
        fputs("usage: version_info FILE VERSION\n", stderr);
        return 2;
    }
    const wchar_t *file = argv[1];
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(file, &handle);
    std::vector<unsigned char> info(size);
    if (size == 0 || !GetFileVersionInfoW(file, 0, size, info.data())) {
        fprintf(stderr, "version_info: %ls has no version resource\n", file);
        return 1;
    }
    VS_FIXEDFILEINFO *fixed = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(info.data(), L"\\", reinterpret_cast<void **>(&fixed), &length) ||
        length < sizeof *fixed || fixed->dwSignature != VS_FFI_SIGNATURE) {
        fprintf(stderr, "version_info: %ls has no fixed version block\n", file);
        return 1;
    }
    const DWORD wantMs = major << 16 | minor, wantLs = patch << 16;
    bool ok = true;
    if (fixed->dwFileVersionMS != wantMs || fixed->dwFileVersionLS != wantLs ||
        fixed->dwProductVersionMS != wantMs || fixed->dwProductVersionLS != wantLs) {
        fprintf(stderr, "version_info: fixed versions %lx.%lx and %lx.%lx, expected %lx.%lx\n",
                fixed->dwFileVersionMS, fixed->dwFileVersionLS, fixed->dwProductVersionMS,
                fixed->dwProductVersionLS, wantMs, wantLs);
        ok = false;
    }
    const std::wstring name = wcsrchr(file, L'\\')  ? wcsrchr(file, L'\\') + 1
                              : wcsrchr(file, L'/') ? wcsrchr(file, L'/') + 1
                                                    : file;
    const bool dll = name.size() > 4 && _wcsicmp(name.c_str() + name.size() - 4, L".dll") == 0;
    if (fixed->dwFileType != DWORD(dll ? VFT_DLL : VFT_APP)) {
        fprintf(stderr, "version_info: file type %lu\n", fixed->dwFileType);
        ok = false;
    }
    const std::wstring version = argv[2];
    ok = Expect("FileVersion", StringValue(info, L"FileVersion"), version) && ok;
    ok = Expect("ProductVersion", StringValue(info, L"ProductVersion"), version) && ok;
    ok = Expect("ProductName", StringValue(info, L"ProductName"), L"Gelvane") && ok;
    ok = Expect("OriginalFilename", StringValue(info, L"OriginalFilename"), name) && ok;
    if (ok)
        printf("%ls: version %ls, %ls\n", name.c_str(), version.c_str(),
               StringValue(info, L"FileDescription").c_str());
    return ok ? 0 : 1;
}
