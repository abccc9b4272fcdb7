// Empty: the target of this source only makes the precompiled header that every test program reuses.
