/* The source that the tests' precompiled C header is built with. */
