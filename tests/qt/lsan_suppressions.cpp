// Leaks the leak checker reports inside Qt's and fontconfig's own caches, which live until
// the process ends: for this test binary only, and only in those libraries.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libQt6Gui.so\n"
           "leak:libQt6Core.so\n"
           "leak:libQt6Widgets.so\n";
}
