#pragma once

// Typed key/value lists that scene data fills in, and the parameter object they make.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gameserver/Params.h"

template <class T>
struct ParamEntry {
    std::string key;
    T val{};
};

// The lists of one command's parameters, each written in entry order.
struct ParamEntryLists {
    std::vector<ParamEntry<bool>> bools;
    std::vector<ParamEntry<int32_t>> ints;
    std::vector<ParamEntry<double>> doubles;
    std::vector<ParamEntry<std::string>> strings;
    std::vector<ParamEntry<std::vector<int32_t>>> intArrays;
    std::vector<ParamEntry<std::vector<double>>> doubleArrays;
    std::vector<ParamEntry<std::vector<std::string>>> stringArrays;

    // A new object from the lists: bools, ints, doubles, strings, then `boolArrays` when given,
    // int, double and string arrays. A key used twice keeps the value written last.
    gs::Params Build(const std::vector<ParamEntry<std::vector<bool>>>* boolArrays = nullptr) const {
        gs::Params params;
        for (const auto& e : bools) params.SetBool(e.key, e.val);
        for (const auto& e : ints) params.SetInt(e.key, e.val);
        for (const auto& e : doubles) params.SetDouble(e.key, e.val);
        for (const auto& e : strings) params.SetUtfString(e.key, e.val);
        if (boolArrays)
            for (const auto& e : *boolArrays) params.SetBoolArray(e.key, e.val);
        for (const auto& e : intArrays) params.SetIntArray(e.key, e.val);
        for (const auto& e : doubleArrays) params.SetDoubleArray(e.key, e.val);
        for (const auto& e : stringArrays) params.SetUtfStringArray(e.key, e.val);
        return params;
    }
};
