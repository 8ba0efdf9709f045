#include "fendle/core.h"

lua_State* L = nullptr;
int phys_screenx = 0, phys_screeny = 0;
TableauFrame* world = nullptr;
Layer* uilayer = nullptr;
bool exiting = false;
bool perfbar_enabled = false;
std::vector<DontKillMeBro_KillerBase*> to_be_killed;
std::string last_preserved_token;

void fendle_init(const std::string& title, const std::string& font_file, int width, int height,
                 int argc, char** argv) {}
