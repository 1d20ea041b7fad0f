/*
 * Defines namespace-level variables, one per setting, with initial values; most match Settings'
 * defaults, and max_exp_threshold starts at 10.
 */
#include "base/prefs.hpp"

namespace Prefs {

bool debug_learning = false;
bool debug_checker = false;
bool debug_rewriting = false;
bool complete = false;
bool find_all = false;
long timeout = 0;
bool trust_input = false;
bool ordered = false;
bool auto_discipline = false;
bool detect_divergence = false;
long max_exp_factor = 3;
long max_exp_threshold = 10;
bool szs = false;
std::string cpf_directory;
std::string output_trs;

}  // namespace Prefs
