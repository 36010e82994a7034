#pragma once
// The one hash table of the tree: Boost's open-addressing map and set, which keep their
// entries in one flat array probed by groups of slots at once.

#include <functional>

#include <boost/unordered/unordered_flat_map.hpp>
#include <boost/unordered/unordered_flat_set.hpp>

namespace tagloom {

template <class Key, class Value, class Hash = boost::hash<Key>,
          class Equal = std::equal_to<Key>>
using HashMap = boost::unordered_flat_map<Key, Value, Hash, Equal>;

template <class Key, class Hash = boost::hash<Key>, class Equal = std::equal_to<Key>>
using HashSet = boost::unordered_flat_set<Key, Hash, Equal>;

}  // namespace tagloom
