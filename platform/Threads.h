#pragma once
// The main thread owns the objects of the lower subsystems; some services answer only there.

#include <thread>

// Records the calling thread as the main thread (done by the platform's unit initialisation).
void EnregistrerThreadPrincipal();
std::thread::id MainThreadID();
bool EstThreadPrincipal();
