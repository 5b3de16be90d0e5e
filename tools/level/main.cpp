// tarrowind-level: drives levels without the GUI (convert, info, validate, play, render).
#include <cstdio>

int main(int argc, char** argv) {
    (void)argv;
    if (argc < 2) {
        std::fputs("usage: tarrowind-level COMMAND ...\n", stderr);
        return 2;
    }
    std::fputs("error: no commands are built yet\n", stderr);
    return 2;
}
