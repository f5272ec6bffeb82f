// Modules that SDL, Mesa and the Vulkan loader load stay mapped until exit in
// every test process, so that the leak checker can name (and the
// suppressions match) the drivers' allocations, and whatever a driver keeps
// for the process stays reachable from its own data.
extern "C" int dlclose(void*) { return 0; }
