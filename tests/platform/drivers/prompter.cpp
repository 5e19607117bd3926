// tazle-prompter: stands for an archiver that asks before it overwrites. It writes the question
// "Overwrite NAME (y/n)? " to its terminal, reads one line, writes "answer: LINE" and exits with 0
// for an answer that begins with y, 1 for any other, 2 when its input ends without one.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    const char* name = argc > 1 ? argv[1] : "FILE";
    std::printf("Overwrite %s (y/n)? ", name);
    std::fflush(stdout);
    char line[128];
    if (!std::fgets(line, sizeof line, stdin)) {
        std::printf("\nno answer\n");
        return 2;
    }
    line[std::strcspn(line, "\r\n")] = '\0';
    std::printf("answer: %s\n", line);
    return line[0] == 'y' || line[0] == 'Y' ? 0 : 1;
}
