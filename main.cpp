#include <cstdio>

int main()
{
    std::fputs("tarvik: the window is not built yet; only the drill rules and their tests are.\n", stderr);
    return 1;
}
