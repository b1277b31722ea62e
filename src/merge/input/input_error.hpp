// An input that cannot be read at all (missing, unreadable, not in its encoding): the message
// names the file ("contacts.csv: No such file or directory").
#pragma once

#include <stdexcept>
#include <string>

namespace envelope::merge {

class InputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace envelope::merge
