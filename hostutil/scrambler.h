// The stored form of passwords. It keeps them from a glance and is no encryption: each form carries its own key.
// The caller frees every result on the process heap.
#pragma once

extern "C" {

// Scramble the text's UTF-8 bytes, or its bytes as they are. Null for more than 65534 bytes.
char* ica_encrypt(const wchar_t* text);
char* ica_encrypt_ansi(const char* text);

// Empty for a form of five characters or fewer; null for one that is shorter than it says.
wchar_t* ica_decrypt(const char* form);

// The first two characters as a byte; 0 unless both are hexadecimal digits.
unsigned char hex2byte(const char* digits);
}
