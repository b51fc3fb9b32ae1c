# Fails with MESSAGE: a CTest test standing for tests that cannot be built.
# Run with: cmake -DMESSAGE=... -P fail.cmake
message(FATAL_ERROR "${MESSAGE}")
