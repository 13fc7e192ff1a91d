/*
 * Instantiates the listed templates here: the empty argument leaves out `extern`.
 */
#include "lib/json_templates.hpp"

MAVLET_JSON_TEMPLATES()
