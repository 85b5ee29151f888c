#pragma once
// Keeps the PC and its display awake while an install operation runs: hold one for the whole
// operation. Nested holders share one request; the last one gone lets the system sleep again.
class CKeepAwake {
public:
    CKeepAwake();
    ~CKeepAwake();
    CKeepAwake(const CKeepAwake&) = delete;
    CKeepAwake& operator=(const CKeepAwake&) = delete;
};
