// Several processes adding colour schemes to the registry store at the same moment: every
// add that reports success must leave its own scheme, under an id of its own.
//
// Usage: scheme_race PROCESSES ADDS
//   starts PROCESSES copies of itself that each add ADDS schemes to a test key at once,
//   then checks what the key holds
//        scheme_race --add ADDS START_EVENT
//   one of those copies: waits for the event, adds, and exits with the number of adds
//   that failed
#include "color_scheme.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <set>
#include <string>
#include <vector>

namespace
{

// Under the key that the scheme store's tests use, so that they never run beside this one.
const char *const RACE_KEY = "Software\\Brontwell\\Gelvane\\Tests\\Race\\ColorSchemes";
const wchar_t *const RACE_PARENT = L"Software\\Brontwell\\Gelvane\\Tests\\Race";

constexpr DWORD RACE_TIMEOUT_MS = 120000;

int AddSchemes(int adds, const wchar_t *startEvent)
{
    HANDLE start = OpenEventW(SYNCHRONIZE, FALSE, startEvent);
    if (!start || WaitForSingleObject(start, RACE_TIMEOUT_MS) != WAIT_OBJECT_0) {
        fprintf(stderr, "scheme_race: no start signal\n");
        return adds;
    }
    CloseHandle(start);
    int failed = 0;
    for (int i = 0; i < adds; ++i) {
        SchemeKey key(RACE_KEY);
        ColorScheme scheme = {};
        const std::u16string name = u"race " + std::u16string(1, char16_t(u'a' + i % 26));
        name.copy(scheme.name, name.size());
        failed += !CreateScheme(scheme, key);
    }
    return failed;
}

// Starts a copy of this program that adds adds schemes once startEvent is set; null when
// it cannot be started.
HANDLE StartAdder(int adds, const wchar_t *startEvent)
{
    wchar_t self[MAX_PATH];
    if (GetModuleFileNameW(nullptr, self, MAX_PATH) == 0)
        return nullptr;
    std::wstring command =
        L"\"" + std::wstring(self) + L"\" --add " + std::to_wstring(adds) + L" " + startEvent;
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(self, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return nullptr;
    CloseHandle(process.hThread);
    return process.hProcess;
}

int Race(int processes, int adds)
{
    RegDeleteTreeW(HKEY_CURRENT_USER, RACE_PARENT);
    const std::wstring eventName =
        L"Local\\Gelvane.SchemeRace." + std::to_wstring(GetCurrentProcessId());
    HANDLE start = CreateEventW(nullptr, TRUE, FALSE, eventName.c_str());
    if (!start) {
        fprintf(stderr, "scheme_race: cannot create the start event\n");
        return 1;
    }
    std::vector<HANDLE> adders;
    for (int i = 0; i < processes; ++i) {
        HANDLE adder = StartAdder(adds, eventName.c_str());
        if (!adder) {
            fprintf(stderr, "scheme_race: cannot start adder %d\n", i);
            return 1;
        }
        adders.push_back(adder);
    }
    SetEvent(start);
    int reported = 0;
    for (HANDLE adder : adders) {
        DWORD failed = DWORD(adds);
        if (WaitForSingleObject(adder, RACE_TIMEOUT_MS) != WAIT_OBJECT_0 ||
            !GetExitCodeProcess(adder, &failed) || failed > DWORD(adds)) {
            fprintf(stderr, "scheme_race: an adder did not finish\n");
            return 1;
        }
        reported += adds - int(failed);
        CloseHandle(adder);
    }
    CloseHandle(start);

    std::set<int32_t> ids;
    int stored = 0;
    {
        SchemeKey key(RACE_KEY);
        ColorScheme scheme;
        for (int i = NextScheme(0, scheme, key); i != 0; i = NextScheme(i, scheme, key)) {
            ++stored;
            ids.insert(scheme.id);
        }
    }
    RegDeleteTreeW(HKEY_CURRENT_USER, RACE_PARENT);
    printf("%d processes x %d adds: %d reported success, %d schemes stored, %zu distinct ids\n",
           processes, adds, reported, stored, ids.size());
    const bool whole = reported == processes * adds && stored == reported &&
                       int(ids.size()) == stored && *ids.begin() == 1 && *ids.rbegin() == stored;
    return whole ? 0 : 1;
}

} // namespace

int wmain(int argc, wchar_t **argv)
{
    if (argc == 4 && wcscmp(argv[1], L"--add") == 0)
        return AddSchemes(_wtoi(argv[2]), argv[3]);
    if (argc == 3 && _wtoi(argv[1]) > 0 && _wtoi(argv[2]) > 0)
        return Race(_wtoi(argv[1]), _wtoi(argv[2]));
    fputs("usage: scheme_race PROCESSES ADDS\n", stderr);
    return 2;
}
