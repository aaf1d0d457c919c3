// Built only by the layering tests, which expect this to fail: PROBE_HEADER is a header the
// probe's folder may not see (see LAYERING_RULES in CMakeLists.txt).
#include PROBE_HEADER
