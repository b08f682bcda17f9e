// Compiled only to make the precompiled headers that the test targets reuse.
