// The program that precompiles gtest's header for the test programs
// (tests/CMakeLists.txt); it runs nothing.
int main() { return 0; }
