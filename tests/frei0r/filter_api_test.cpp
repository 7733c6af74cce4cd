// The filter loaded as a frei0r host loads it (dlopen, the f0r_* functions),
// driven where the hosts of the other tests cannot reach: every index of the
// parameter calls, values outside 0..1, sizes with no pixels, and instances
// rendering on several threads at once while their values change per frame.
#include <dlfcn.h>
#include <frei0r.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// The plug-in's entry points, typed from the declarations in frei0r.h. decltype does not evaluate
// its operand, so the test needs no definition of these functions at link time. Filter() fills the
// fields by position, so their order must match the order there.
struct Api {
  decltype(&f0r_init) init;
  decltype(&f0r_get_plugin_info) pluginInfo;
  decltype(&f0r_get_param_info) paramInfo;
  decltype(&f0r_construct) construct;
  decltype(&f0r_destruct) destruct;
  decltype(&f0r_set_param_value) set;
  decltype(&f0r_get_param_value) get;
  decltype(&f0r_update) update;
};

// Records a missing function as a failure that names it. EXPECT is used because gtest's ASSERT
// macros cannot return from a function with a result.
template <class Fn>
Fn Symbol(void* library, const char* name) {
  void* found = dlsym(library, name);
  EXPECT_NE(found, nullptr) << name;
  return reinterpret_cast<Fn>(found);
}

// Loads the library on the first call and keeps it open for the rest of the process, so the
// pointers stay valid. Initialisation of a local static is thread-safe, which lets the rendering
// threads share the table. RTLD_LOCAL keeps the library's symbols from resolving references in
// libraries loaded later.
const Api& Filter() {
  static const Api api = [] {
    void* library = dlopen(TINTORA_FREI0R_PATH, RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(library, nullptr) << dlerror();
    return Api{Symbol<decltype(&f0r_init)>(library, "f0r_init"),
               Symbol<decltype(&f0r_get_plugin_info)>(library, "f0r_get_plugin_info"),
               Symbol<decltype(&f0r_get_param_info)>(library, "f0r_get_param_info"),
               Symbol<decltype(&f0r_construct)>(library, "f0r_construct"),
               Symbol<decltype(&f0r_destruct)>(library, "f0r_destruct"),
               Symbol<decltype(&f0r_set_param_value)>(library, "f0r_set_param_value"),
               Symbol<decltype(&f0r_get_param_value)>(library, "f0r_get_param_value"),
               Symbol<decltype(&f0r_update)>(library, "f0r_update")};
  }();
  return api;
}

// Finds the index by asking the plug-in for each name in turn, so callers do not depend on the
// order of the table. An unknown name fails the test and gives -1.
int ParamIndex(const std::string& name) {
  f0r_plugin_info_t plugin{};
  Filter().pluginInfo(&plugin);
  for (int i = 0; i < plugin.num_params; ++i) {
    f0r_param_info_t info{};
    Filter().paramInfo(&info, i);
    if (name == info.name) return i;
  }
  ADD_FAILURE() << "no parameter " << name;
  return -1;
}

void SetDouble(f0r_instance_t instance, const std::string& name, double value) {
  Filter().set(instance, &value, ParamIndex(name));
}

double GetDouble(f0r_instance_t instance, const std::string& name) {
  // Starts outside 0..1, so a call that writes nothing cannot pass for a held value.
  double value = -1;
  Filter().get(instance, &value, ParamIndex(name));
  return value;
}

// A string parameter travels as the address of a char pointer. A null look therefore reaches the
// plug-in as a valid address holding a null pointer, which is a different case from a null value
// argument.
void SetLook(f0r_instance_t instance, const char* look) {
  f0r_param_string value = const_cast<char*>(look);
  Filter().set(instance, &value, ParamIndex("look"));
}

constexpr unsigned Width = 40;
constexpr unsigned Height = 24;

// Spreads the index over all four bytes of a pixel by multiplying and keeping the low 32 bits:
// pixel 0 is 0, pixel 1 is 2654435761 and pixel 2 wraps to 1013904226. The multiplier is odd, so
// no two pixels are equal.
std::vector<uint32_t> Chart() {
  std::vector<uint32_t> frame(Width * Height);
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = uint32_t(i * 2654435761u);
  return frame;
}

TEST(Frei0rFilter, DescribesItselfAndEveryParameter) {
  ASSERT_EQ(Filter().init(), 1);
  f0r_plugin_info_t plugin{};
  Filter().pluginInfo(&plugin);
  EXPECT_STREQ(plugin.name, "tintora");
  EXPECT_EQ(plugin.plugin_type, F0R_PLUGIN_TYPE_FILTER);
  EXPECT_EQ(plugin.color_model, F0R_COLOR_MODEL_RGBA8888);
  // The look, hue, saturation and lightness of master and six ranges,
  // colourise's switch and three values, and the mix.
  ASSERT_EQ(plugin.num_params, 1 + 7 * 3 + 4 + 1);
  std::set<std::string> names;
  for (int i = 0; i < plugin.num_params; ++i) {
    f0r_param_info_t info{};
    Filter().paramInfo(&info, i);
    ASSERT_NE(info.name, nullptr);
    ASSERT_NE(info.explanation, nullptr);
    // insert reports false for a name already in the set, which catches duplicates.
    EXPECT_TRUE(names.insert(info.name).second) << info.name;
    const int type = i == 0                                         ? F0R_PARAM_STRING
                     : std::string(info.name) == "colorize.enabled" ? F0R_PARAM_BOOL
                                                                    : F0R_PARAM_DOUBLE;
    EXPECT_EQ(info.type, type) << info.name;
  }
  // The set is sorted, so its first element is the alphabetically first name; this pins the
  // section.key form of the names.
  EXPECT_EQ(*names.begin(), "blues.hue");
  // The 99 is a marker: a query one past the last index or at -1 must leave the struct as it was.
  f0r_param_info_t untouched{"x", 99, "y"};
  Filter().paramInfo(&untouched, plugin.num_params);
  Filter().paramInfo(&untouched, -1);
  EXPECT_EQ(untouched.type, 99);
}

TEST(Frei0rFilter, ValuesAreClampedAndNanIgnored) {
  f0r_instance_t instance = Filter().construct(Width, Height);
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(GetDouble(instance, "reds.saturation"), 0.5);
  // This is the effect's default of 25 on its 0..100 slider, scaled to 0..1.
  EXPECT_EQ(GetDouble(instance, "colorize.saturation"), 0.25);
  // The cases share one instance and depend on their order: NaN must leave the 0.3 set just before
  // it. The exact comparison also requires the value to be held as a double, as 0.3 would not
  // survive a trip through float.
  const struct {
    double set, held;
  } cases[] = {{0.3, 0.3},
               {std::numeric_limits<double>::quiet_NaN(), 0.3},
               {4.0, 1.0},
               {-std::numeric_limits<double>::infinity(), 0.0}};
  for (const auto& c : cases) {
    SetDouble(instance, "reds.saturation", c.set);
    EXPECT_EQ(GetDouble(instance, "reds.saturation"), c.held) << c.set;
  }
  SetLook(instance, "sepia");
  f0r_param_string look = nullptr;
  Filter().get(instance, &look, 0);
  EXPECT_STREQ(look, "sepia");
  SetLook(instance, nullptr);
  Filter().get(instance, &look, 0);
  EXPECT_STREQ(look, "");
  // Indices beyond the table and null values are ignored.
  double value = 0.7;
  Filter().set(instance, &value, 26);
  Filter().set(instance, &value, -1);
  Filter().set(instance, nullptr, 1);
  Filter().destruct(instance);
}

TEST(Frei0rFilter, SizesWithoutPixelsOrWorldDoNotFail) {
  // Only the first element needs its type spelled out; the list's element type is deduced from it.
  for (auto [width, height] : {std::pair{0u, 0u}, {0u, 480u}, {640u, 0u}}) {
    f0r_instance_t instance = Filter().construct(width, height);
    ASSERT_NE(instance, nullptr);
    // One pixel serves as input and output, so a write to the frame would show as a changed value.
    // The hue is moved first so that the settings are not neutral.
    uint32_t pixel = 0x12345678;
    SetDouble(instance, "master.hue", 0.9);
    Filter().update(instance, 0.0, &pixel, &pixel);
    EXPECT_EQ(pixel, 0x12345678u);
    Filter().destruct(instance);
  }
  // Too large for a world: said on stderr, and the instance still answers.
  f0r_instance_t huge = Filter().construct(1u << 20, 1u << 20);
  // That is 2^40 pixels, or 4 TiB at four bytes each, so only a value is read and update is not
  // called.
  ASSERT_NE(huge, nullptr);
  EXPECT_EQ(GetDouble(huge, "master.hue"), 0.5);
  Filter().destruct(huge);
}

// Each instance's frames, with a value changed before every one.
std::vector<std::vector<uint32_t>> Render(int which, int frames) {
  const std::vector<uint32_t> in = Chart();
  f0r_instance_t instance = Filter().construct(Width, Height);
  const char* looks[] = {"teal-orange", "", "sepia", "vivid"};
  SetLook(instance, looks[which % 4]);
  std::vector<std::vector<uint32_t>> out;
  for (int f = 0; f < frames; ++f) {
    // Odd instances vary lightness and even ones the greens' saturation, from 0.3 in frame 0 to
    // 0.63 in frame 11.
    SetDouble(instance, which % 2 ? "master.lightness" : "greens.saturation", 0.3 + 0.03 * f);
    out.emplace_back(in.size());
    Filter().update(instance, f / 25.0, in.data(), out.back().data());
  }
  Filter().destruct(instance);
  return out;
}

// Renders each instance alone first, then all at once, and compares every pixel exactly, so state
// shared between instances would show as a difference.
TEST(Frei0rFilter, InstancesRenderOnSeveralThreadsAsEachAlone) {
  constexpr int Instances = 4;
  constexpr int Frames = 12;
  std::vector<std::vector<std::vector<uint32_t>>> alone;
  for (int i = 0; i < Instances; ++i) alone.push_back(Render(i, Frames));
  // Every frame differs from the one before: each rendered with its value.
  for (int f = 1; f < Frames; ++f) {
    // Instances 0 and 1 cover both of the parameters that Render varies.
    EXPECT_NE(alone[0][f], alone[0][f - 1]) << f;
    EXPECT_NE(alone[1][f], alone[1][f - 1]) << f;
  }
  // Sized before the threads start: each writes only its own element, and the vector is not
  // resized meanwhile. The index is captured by value because the loop goes on changing it.
  std::vector<std::vector<std::vector<uint32_t>>> together(Instances);
  std::vector<std::thread> threads;
  for (int i = 0; i < Instances; ++i) {
    threads.emplace_back([&, i] { together[i] = Render(i, Frames); });
  }
  for (std::thread& thread : threads) thread.join();
  for (int i = 0; i < Instances; ++i) EXPECT_EQ(together[i], alone[i]) << "instance " << i;
}

}  // namespace
