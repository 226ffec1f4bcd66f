// The source that the product libraries' precompiled C++ header is built
// with (ZELO_STD_PCH).
