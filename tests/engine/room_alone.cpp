// Linked with one engine room's whole library and only the rooms below it:
// building this program at all is the check (an undefined reference means
// the room reaches up). Running it says so.
#include <cstdio>

int main() {
    std::puts("the room links alone");
    return 0;
}
