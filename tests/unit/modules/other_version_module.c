/* A printer module built for another version of the seam: the program must refuse it. */
#include "platform/printer/spooling_module_interface.h"

static const struct envelope_spooling_module table = {ENVELOPE_SPOOLING_VERSION + 1u, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

const struct envelope_spooling_module* envelope_spooling_table(void) { return &table; }
