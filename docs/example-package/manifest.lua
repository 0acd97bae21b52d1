-- What the device records of this package; SCRIPT is the MD5 digest of script.lua.
INFO = {
    NAME = "example",
    VERSION = 1,
    DESCRIPTION = "Example package: a greeting file and a registry key",
    SCRIPT = "07821cc97d17e09c59d4d70755bb5be9",
    UUID = "6f1c2a9e4b7d4e0f9a3c5b8d7e6f1a2b",
}
