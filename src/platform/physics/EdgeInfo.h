#pragma once
// Checks on the internal-edge table of the physics module's triangle meshes.
#include <array>
#include <cstddef>
#include <vector>

#include "platform/core/Math.h"

namespace vx::detail {

struct EdgeInfoComparison {
    size_t entries = 0;    // in the table of the tree's walk
    size_t different = 0;  // entries of the two tables that differ in key, order or value
    bool quick = false;    // every triangle took the quick way
};

// Makes the edge table of these triangles the quick way and by a walk of the mesh's tree
// over every box that overlaps, and compares the two entry by entry.
EdgeInfoComparison CompareEdgeInfo(const std::vector<std::array<Vector3, 3>>& triangles);

}  // namespace vx::detail
