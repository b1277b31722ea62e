// Everything an end-to-end test of the program needs.
#pragma once

#include "detached_run.hpp"
#include "pty_session.hpp"
#include "screen_picture.hpp"
#include "temp_dir.hpp"
#include "terminal_state.hpp"
#include "vt_screen.hpp"
