#include <cstdio>

int main() {
    std::fputs("             ****  Quelvane  ****\n\n", stdout);
    return 0;
}
