// The program that a pure library is linked into alone (tests/CMakeLists.txt): it only has to
// link, so it does nothing.
int main() { return 0; }
