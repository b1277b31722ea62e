// Standard input, output and error as the program expects to find them: open. A program started
// with one of them closed (`envelope <&-`) would otherwise hand that number to the next
// descriptor it opens (its signal pipe, its terminal) and read or write the wrong thing there.
#pragma once

namespace envelope::platform {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed: for reading on 0, for
// writing on 1 and 2. To be called first, before anything else is opened. False when
// /dev/null cannot be opened.
bool OpenClosedStandardDescriptors();

}  // namespace envelope::platform
