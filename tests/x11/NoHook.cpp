// A library that loads but lacks the picker's HookInit export.
extern "C" __attribute__((visibility("default"))) int NotTheHook() { return 0; }
