// Registers the built routing component (libkelvarn.so, QV_KELVARN_PATH) into the test's registry
// sandbox: qvhost route creates it by ProgID. Call from a test's set-up (each test has a fresh sandbox).
#pragma once

void RegisterKelvarnForTest();
