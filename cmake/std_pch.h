// The C++ library's headers that most of the kit's sources include through
// its own headers, precompiled once for the product libraries of a test
// tree (ZELO_STD_PCH).
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>
