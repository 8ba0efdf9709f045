// Command-line flags, the settings file and the start-up hooks.
//
// Any source file declares a flag at namespace scope next to the code that
// reads it:
//
//   DEFINE_FLAG_BOOL(report, true, "Attempt to report errors");
//
// The declaration registers itself during static initialisation; the start-up
// hook `initFlagSpawner` assigns every flag from the settings file and the
// command line when the host calls `initProgram`.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

// Where a flag's current value came from.
enum FlagSource { SOURCE_DEFAULT, SOURCE_FILE, SOURCE_COMMANDLINE };

// The registry record of one flag. Exactly one link is set, matching `type`.
struct LinkageData {
  int type = -1;  // -1 fresh, 0 bool, 1 string, 2 int, 3 float
  std::string description;
  FlagSource* source = nullptr;
  std::string default_str;
  int default_int = 0;
  bool default_bool = false;
  float default_float = 0;
  std::string* str_link = nullptr;
  int* int_link = nullptr;
  bool* bool_link = nullptr;
  float* float_link = nullptr;
};

using InitFunction = std::function<void(int* argc, const char*** argv)>;

// Registries, created on first use so that registration works from any
// translation unit during static initialisation.
std::map<std::string, LinkageData>& getLinkageSingleton();
std::multimap<int, InitFunction>& getFuncs();
std::vector<std::function<void()>>& getMassageSingleton();

// Registers a flag under canonize(name). Holds nothing itself.
class ARGS_LinkageObject {
 public:
  ARGS_LinkageObject(const std::string& name, bool* link, FlagSource* source, bool default_value,
                     const std::string& description);
  ARGS_LinkageObject(const std::string& name, int* link, FlagSource* source, int default_value,
                     const std::string& description);
  ARGS_LinkageObject(const std::string& name, float* link, FlagSource* source, float default_value,
                     const std::string& description);
  ARGS_LinkageObject(const std::string& name, std::string* link, FlagSource* source,
                     const std::string& default_value, const std::string& description);
};

// Declares a start-up hook run by initProgram in ascending priority order.
class InitterRegister {
 public:
  InitterRegister(InitFunction fn, int priority);
};

// Massagers run once after every flag is assigned and may rewrite a value.
struct ARGS_Massager {
  template <class T>
  static void real_worker(T* value, void (&fn)(T*)) {
    void (*f)(T*) = fn;
    getMassageSingleton().push_back([value, f] { f(value); });
  }
};

// The letters of `name`, lower-cased; everything else is dropped.
std::string canonize(const std::string& name);

void initProgram(int* argc, const char*** argv);
void setInitFlagIgnore(int count);
void setInitFlagFile(const std::string& path);
void initFlagSpawner(int* argc, const char*** argv);
void initFlags(int* argc, const char*** argv, int ignore, const std::string& file);

// Canonical name to description of every registered flag, in name order.
std::map<std::string, std::string> getFlagDescriptions();

#define ARGS_DEFINE_FLAG(type, name, default_value, description)                      \
  type FLAGS_##name = default_value;                                                  \
  FlagSource FLAGS_##name##_OVERRIDDEN = SOURCE_DEFAULT;                              \
  ARGS_LinkageObject name##_linkage(#name, &FLAGS_##name, &FLAGS_##name##_OVERRIDDEN, \
                                    default_value, description)
#define DEFINE_FLAG_BOOL(name, def, description) ARGS_DEFINE_FLAG(bool, name, def, description)
#define DEFINE_FLAG_INT(name, def, description) ARGS_DEFINE_FLAG(int, name, def, description)
#define DEFINE_FLAG_FLOAT(name, def, description) ARGS_DEFINE_FLAG(float, name, def, description)
#define DEFINE_FLAG_STRING(name, def, description) \
  ARGS_DEFINE_FLAG(std::string, name, def, description)

#define ARGS_DECLARE_FLAG(type, name) \
  extern type FLAGS_##name;           \
  extern FlagSource FLAGS_##name##_OVERRIDDEN
#define DECLARE_FLAG_BOOL(name) ARGS_DECLARE_FLAG(bool, name)
#define DECLARE_FLAG_INT(name) ARGS_DECLARE_FLAG(int, name)
#define DECLARE_FLAG_FLOAT(name) ARGS_DECLARE_FLAG(float, name)
#define DECLARE_FLAG_STRING(name) ARGS_DECLARE_FLAG(std::string, name)
