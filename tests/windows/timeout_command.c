/* A stand-in for Windows' "timeout" command, which Wine 8 does not have:
 * "timeout /t N" waits N seconds. The update's ren.bat waits with it for the
 * program it replaces to end. */
#include <stdlib.h>
#include <string.h>
#include <windows.h>

int main(int argc, char** argv)
{
    int seconds = 0;
    for (int i = 1; i + 1 < argc; ++i)
        if (_stricmp(argv[i], "/t") == 0)
            seconds = atoi(argv[i + 1]);
    if (seconds > 0)
        Sleep((DWORD)seconds * 1000);
    return 0;
}
