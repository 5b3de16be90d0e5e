// The game's entry point: hands control to the application shell.
#include <cstdio>

int main() {
    std::puts("Tarrowind: the application shell is not built yet.");
    return 0;
}
