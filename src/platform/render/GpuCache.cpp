// Programs, textures and meshes on the GPU.
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

#include "platform/render/RenderContext.h"

namespace vx::render {
namespace {

// Adding 0.5 before the cast rounds to nearest instead of cutting off: 0.5 becomes 127.5 + 0.5 =
// 128. The clamp comes first, so a value above 1 gives 255 rather than wrapping round.
uint8_t Byte(float v) {
    return static_cast<uint8_t>(Mathf::Clamp01(v) * 255.0f + 0.5f);
}

// Returns 0 on failure and deletes the shader object, so the caller has nothing to release. The
// driver's message goes to error when it is not null, cut to the size of the buffer.
GLuint Compile(GLenum type, const char* src, std::string* error) {
    GLuint sh = glCreateShader(type);
    glShaderSource(sh, 1, &src, nullptr);
    glCompileShader(sh);
    GLint ok = 0;
    glGetShaderiv(sh, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {0};
        glGetShaderInfoLog(sh, sizeof log, nullptr, log);
        if (error) *error = std::string("shader does not compile: ") + log;
        glDeleteShader(sh);
        return 0;
    }
    return sh;
}

}  // namespace

// Both stages are compiled before a program is made, and each early return first frees what exists
// by then. The caller owns the returned program; 0 means failure, with the reason in error.
GLname CompileProgram(const char* vs, const char* fs, std::string* error) {
    GLuint v = Compile(GL_VERTEX_SHADER, vs, error);
    if (!v) return 0;
    GLuint f = Compile(GL_FRAGMENT_SHADER, fs, error);
    if (!f) {
        glDeleteShader(v);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // Deleting an attached shader merely marks it: GL keeps it until the program goes, so it is
    // released together with the program on both paths below.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {0};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        if (error) *error = std::string("program does not link: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// Uploads through the scratch unit and then restores the active unit, so a texture made in the
// middle of a frame does not disturb the bindings on the units used for drawing. The caller owns
// the texture.
GLname MakeTexture(int w, int h, const uint8_t* rgba, bool repeat, bool mipmaps) {
    GLuint id = 0;
    glGenTextures(1, &id);
    GLint unit = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    glActiveTexture(GL_TEXTURE0 + kScratchUnit);
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    if (mipmaps) {
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    } else {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    }
    glActiveTexture(static_cast<GLenum>(unit));
    return id;
}

void GpuCache::Initialize() {
    const uint8_t white[4] = {255, 255, 255, 255};
    white_ = MakeTexture(1, 1, white, true, false);
}

void GpuCache::Release() {
    for (auto& [k, g] : meshes_) {
        glDeleteVertexArrays(1, &g.vao);
        glDeleteBuffers(1, &g.vbo);
        glDeleteBuffers(1, &g.ebo);
    }
    for (auto& [k, t] : textures_) glDeleteTextures(1, &t.id);
    glDeleteTextures(1, &white_);
    meshes_.clear();
    textures_.clear();
    white_ = 0;
}

// Gives the white texture for a null sprite, an empty size or too few pixels, so callers can bind
// the result without checking. Otherwise the sprite's address is the key, and its size picks the
// wrapping: 256 & 255 is 0 and repeats, while 300 & 299 is 296 and clamps.
GLname GpuCache::TextureFor(const SpritePtr& sprite) {
    if (!sprite || sprite->width <= 0 || sprite->height <= 0 ||
        sprite->pixels.size() < static_cast<size_t>(sprite->width) * sprite->height * 4)
        return white_;
    GpuTexture& t = textures_[sprite.get()];
    // An address can be reused after its sprite dies. The expired owner shows that the texture
    // belongs to the former sprite, so it is deleted and made afresh.
    if (t.id && !t.owner.expired()) return t.id;
    if (t.id) glDeleteTextures(1, &t.id);
    // Powers of two repeat (surface textures); other sizes are pictures and clamp.
    bool pot =
        (sprite->width & (sprite->width - 1)) == 0 && (sprite->height & (sprite->height - 1)) == 0;
    t.id = MakeTexture(sprite->width, sprite->height, sprite->pixels.data(), pot, true);
    t.owner = sprite;
    return t.id;
}

// Uploads the mesh on first use and again when its version moves on. The returned pointer refers
// to the cache's own entry, so it must not be kept across a Sweep or Release that drops that
// entry. Null means there is nothing to draw.
GpuMesh* GpuCache::MeshFor(const MeshPtr& mesh) {
    if (!mesh || mesh->indices.empty() || mesh->vertices.empty()) return nullptr;
    GpuMesh& g = meshes_[mesh.get()];
    // The version alone is not enough: a new mesh at a dead mesh's address may carry the same
    // number, and the expired owner tells them apart.
    if (g.vao && !g.owner.expired() && g.version == mesh->version()) return &g;
    // Done once per entry, because the vertex array remembers the attribute layout and the element
    // buffer. Later uploads refill the same buffers. The byte offsets 0, 12, 24 and 32 must follow
    // the field order of GpuVertex.
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ebo);
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
        const GLsizei stride = sizeof(GpuVertex);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(12));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(24));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(32));
    }
    const Mesh& m = *mesh;
    auto& v = scratch_;
    v.resize(m.vertices.size());
    for (size_t i = 0; i < m.vertices.size(); ++i) {
        const Vector3& p = m.vertices[i];
        // Streams shorter than the vertices are filled with an up normal, zero coordinates and
        // white, so a mesh may leave them out.
        Vector3 n = i < m.normals.size() ? m.normals[i] : Vector3(0, 1, 0);
        Vector2 uv = i < m.uv.size() ? m.uv[i] : Vector2(0);
        Color c = i < m.colors.size() ? m.colors[i] : Color::White();
        v[i] = GpuVertex{{p.x, p.y, p.z},
                         {n.x, n.y, n.z},
                         {uv.x, uv.y},
                         {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)}};
    }
    // The element buffer binding belongs to the vertex array, so this one must be bound before the
    // index uploads below, or they would land in another mesh's buffer.
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(GpuVertex)), v.data(),
                 GL_STATIC_DRAW);
    // Chunks for meshes worth cutting up: below a few hundred triangles a whole draw costs
    // little more than its setup.
    constexpr size_t kChunkedTriangles = 512;
    constexpr float kChunkSize = 2.0f;
    g.chunks.clear();
    if (m.indices.size() / 3 >= kChunkedTriangles) {
        // The buffer holds the original indices first and a copy sorted by chunk after them. With
        // 1536 indices the first chunk starts at 1536, so one buffer serves both whole draws and
        // chunk draws.
        chunkIndices_.assign(m.indices.begin(), m.indices.end());
        g.chunks = ChunkMesh(m, kChunkSize, static_cast<uint32_t>(m.indices.size()), chunkIndices_);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(chunkIndices_.size() * 4),
                     chunkIndices_.data(), GL_STATIC_DRAW);
        chunkIndices_.clear();
    } else {
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.indices.size() * 4),
                     m.indices.data(), GL_STATIC_DRAW);
    }
    // Counts the original indices without the sorted copy; otherwise a whole draw would draw the
    // triangles twice.
    g.count = static_cast<GLsizei>(m.indices.size());
    g.version = m.version();
    g.owner = mesh;
    // The driver holds its own copy: keep the scratch for the small meshes that change
    // (water, trails), not a large board's worth of it for the rest of the run.
    constexpr size_t kKeptScratchVertices = 16384;
    // Swapping with an empty vector gives the memory back, which clear() would not do.
    if (v.capacity() > kKeptScratchVertices) std::vector<GpuVertex>().swap(v);
    if (chunkIndices_.capacity() > kKeptScratchVertices * 3)
        std::vector<uint32_t>().swap(chunkIndices_);
    return &g;
}

// Sorts triangles into a grid by their centres and appends each cell's indices to the given list,
// one chunk per filled cell. firstIndex must be the position in the buffer where those appended
// indices begin.
std::vector<MeshChunk> ChunkMesh(const Mesh& mesh, float cellSize, uint32_t firstIndex,
                                 std::vector<uint32_t>& indices) {
    const Bounds& all = mesh.bounds();
    const Vector3 size = all.max - all.min;
    // The two widest axes: a board lies in x and z, a wall may stand in x and y.
    int axes[3] = {0, 1, 2};
    std::sort(axes, axes + 3, [&](int i, int j) { return size[i] > size[j]; });
    const int a = axes[0], b = axes[1];
    constexpr int kMaxCells = 16;
    // A mesh of 10 by 0.5 by 7 with cells of 2 gets 5 cells along x and 4 along z. The cap limits
    // a huge mesh to 256 chunks, whose cells then grow larger than cellSize.
    const int na = std::clamp(static_cast<int>(std::ceil(size[a] / cellSize)), 1, kMaxCells);
    const int nb = std::clamp(static_cast<int>(std::ceil(size[b] / cellSize)), 1, kMaxCells);
    auto cellOf = [&](const Vector3& p) {
        auto at = [&](int axis, int n) {
            // The lower limit avoids dividing by zero on a flat axis. A point on the far edge
            // computes to n, which the clamp pulls back into the last cell.
            const float span = std::max(size[axis], 1e-6f);
            return std::clamp(static_cast<int>((p[axis] - all.min[axis]) / span * n), 0, n - 1);
        };
        return at(a, na) * nb + at(b, nb);
    };
    const size_t triangles = mesh.indices.size() / 3;
    std::vector<std::vector<uint32_t>> cells(static_cast<size_t>(na * nb));
    std::vector<Bounds> boxes(cells.size());
    for (size_t t = 0; t < triangles; ++t) {
        const uint32_t* tri = &mesh.indices[t * 3];
        // A triangle with an index outside the vertices is left out of the chunks.
        if (tri[0] >= mesh.vertices.size() || tri[1] >= mesh.vertices.size() ||
            tri[2] >= mesh.vertices.size())
            continue;
        const Vector3& p0 = mesh.vertices[tri[0]];
        const Vector3& p1 = mesh.vertices[tri[1]];
        const Vector3& p2 = mesh.vertices[tri[2]];
        const size_t cell = static_cast<size_t>(cellOf((p0 + p1 + p2) / 3.0f));
        cells[cell].insert(cells[cell].end(), tri, tri + 3);
        // The box takes in all three corners, not the centre that chose the cell, so boxes of
        // neighbouring cells may overlap but none cuts off its own triangles.
        boxes[cell].Encapsulate(p0);
        boxes[cell].Encapsulate(p1);
        boxes[cell].Encapsulate(p2);
    }
    std::vector<MeshChunk> chunks;
    uint32_t at = firstIndex;
    for (size_t i = 0; i < cells.size(); ++i) {
        if (cells[i].empty()) continue;
        chunks.push_back({boxes[i], at, static_cast<uint32_t>(cells[i].size())});
        indices.insert(indices.end(), cells[i].begin(), cells[i].end());
        at += static_cast<uint32_t>(cells[i].size());
    }
    return chunks;
}

// Frees the GPU objects whose mesh or sprite is gone. The owners are weak, so the cache does not
// keep them alive, and an entry would otherwise stay until its address is reused. Needs the GL
// context to be current.
void GpuCache::Sweep() {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (it->second.owner.expired()) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ebo);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.owner.expired()) {
            glDeleteTextures(1, &it->second.id);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace vx::render
