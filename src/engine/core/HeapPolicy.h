#pragma once
// How the process heap hands memory back to the system. Meshes of designer-sized outlines are
// megabytes of vertices, rebuilt on every edit and every level load; when freed blocks go back to
// the system, each rebuild pays for fresh pages again (about half the time of a 5,000-point
// piece mesh). Kept in the heap, the next build reuses them.
namespace HeapPolicy
{
/// Large blocks come from the heap and freed memory stays in it, up to 64 MB at its top. Call once,
/// first thing in main. Does nothing where the C library has no such settings.
void KeepFreedMemory();
} // namespace HeapPolicy
