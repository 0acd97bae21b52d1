#include "agent/common/tls.h"

#include <openssl/bio.h>
#include <openssl/buffer.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/x509_vfy.h>

#include <array>
#include <cstring>
#include <memory>

#include "agent/common/sockets.h"
#include "agent/facts/checksum.h"
#include "cfgstore/client/icnet.h"
#include "hostutil/logging.h"

namespace vemo::agent {
namespace {

bool library_ready = false;

bool handle_missing(const agent_ssl* handle) {
    if (handle) return false;
    xplogErrA("Error: invalid SSL handle\n");
    return true;
}

int read_tls(void* connection, void* data, int size) { return SSL_read(static_cast<SSL*>(connection), data, size); }

int write_tls(void* connection, const void* data, int size) {
    return SSL_write(static_cast<SSL*>(connection), data, size);
}

bool within_dates(X509* certificate) {
    return X509_cmp_current_time(X509_get0_notBefore(certificate)) < 0 &&
           X509_cmp_current_time(X509_get0_notAfter(certificate)) > 0;
}

// The dates of every certificate of the verified chain, apart from the chain itself: a forged chain must not hide
// behind a date error.
bool chain_within_dates(SSL* connection) {
    STACK_OF(X509)* chain = SSL_get0_verified_chain(connection);
    if (!chain) return false;
    for (int i = 0; i < sk_X509_num(chain); ++i) {
        if (!within_dates(sk_X509_value(chain, i))) return false;
    }
    return true;
}

}  // namespace

void ssl_init() {
    if (library_ready) return;
    OPENSSL_init_ssl(OPENSSL_INIT_LOAD_SSL_STRINGS | OPENSSL_INIT_LOAD_CRYPTO_STRINGS, nullptr);
    library_ready = true;
}

void ssl_cleanup() {
    // OpenSSL 3 frees its tables at exit.
    library_ready = false;
}

int ssl_setup(agent_ssl* handle, int flags) {
    if (handle_missing(handle)) return -1;
    if (flags & SSL_SETUP_CONTEXT) {
        handle->context = SSL_CTX_new(TLS_client_method());
        if (!handle->context) {
            xplogErrA("Error: Can't create a SSL context\n");
            return -2;
        }
        // The dates are tested apart, for a warning only; the chain itself must verify.
        X509_VERIFY_PARAM_set_flags(SSL_CTX_get0_param(handle->context), X509_V_FLAG_NO_CHECK_TIME);
    }
    if (flags & SSL_SETUP_CERTIFICATE) {
        const char* failure = nullptr;
        std::string name;
        if (!handle->certificate_file) {
            failure = "Error: Certificate file is not set\n";
        } else if (SSL_CTX_use_certificate_chain_file(handle->context, handle->certificate_file->c_str()) != 1) {
            failure = "Error: Cannot read certificate file: %s\n";
            name = *handle->certificate_file;
        } else {
            SSL_CTX_set_default_passwd_cb(handle->context, ssl_password_callback);
            SSL_CTX_set_default_passwd_cb_userdata(
                handle->context, handle->key_password ? const_cast<char*>(handle->key_password->c_str()) : nullptr);
            if (!handle->private_key_file) {
                failure = "Error: Private key file is not set\n";
            } else if (SSL_CTX_use_PrivateKey_file(handle->context, handle->private_key_file->c_str(),
                                                   SSL_FILETYPE_PEM) != 1) {
                failure = "Error: Cannot read private key file: %s\n";
                name = *handle->private_key_file;
            }
        }
        if (failure) {
            xplogErrA(failure, name.c_str());
            xplogErrA("Error: Can't load certificate\n");
            return -3;
        }
    }
    if (flags & SSL_SETUP_CONNECTION) {
        BIO* bio = BIO_new_socket(static_cast<int>(handle->socket), BIO_NOCLOSE);
        SSL* connection = bio && handle->context ? SSL_new(handle->context) : nullptr;
        if (!connection) {
            if (bio) BIO_free(bio);
            xplogErrA("Error: Can't create a SSL socket\n");
            return -4;
        }
        SSL_set_bio(connection, bio, bio);
        handle->connection = connection;
    }
    return 0;
}

int ssl_connect_socket(agent_ssl* handle, const std::string& host, unsigned port) {
    if (handle_missing(handle)) return -1;
    // An empty address would dial this device itself.
    const int socket = host.empty() ? -1 : icnet_socket_connect(host.c_str(), static_cast<int>(port), 30);
    if (socket < 0) {
        xplogErrA("icnet_open_client_port_timeout failed. Error: Can't connect to server %s:%d\n", host.c_str(),
                  static_cast<int>(port));
        return -2;
    }
    handle->socket = static_cast<SOCKET>(socket);
    // A server that accepts and then stays silent must not hold the worker longer than the leg allows.
    sock_set_recv_timeout(handle->socket, 30);
    sock_set_send_timeout(handle->socket, 30);
    BIO* bio = BIO_new_socket(socket, BIO_NOCLOSE);
    if (!bio) {
        xplogErrA("Error: BIO_new_socket failed\n");
        return -3;
    }
    handle->connection = SSL_new(handle->context);
    if (!handle->connection) {
        BIO_free(bio);
        xplogErrA("Error: SSL_new failed\n");
        return -4;
    }
    SSL_set_bio(handle->connection, bio, bio);
    return 0;
}

int ssl_client_handshake(agent_ssl* handle) {
    if (handle_missing(handle)) return -1;
    if (!handle->connection) {
        BIO* bio = BIO_new_socket(static_cast<int>(handle->socket), BIO_NOCLOSE);
        if (!bio) {
            xplogErrA("Error: BIO_new_socket failed\n");
            return -2;
        }
        handle->connection = SSL_new(handle->context);
        if (!handle->connection) {
            BIO_free(bio);
            xplogErrA("Error: SSL_new failed\n");
            return -3;
        }
        SSL_set_bio(handle->connection, bio, bio);
    }
    const int result = SSL_connect(handle->connection);
    if (result != 1) {
        xplogErrA("Error: SSL_connect() failed: reason=%d\n", SSL_get_error(handle->connection, result));
        return -4;
    }
    return 0;
}

int ssl_accept_client(agent_ssl* handle) {
    if (handle_missing(handle)) return -1;
    if (handle->socket == INVALID_SOCKET) {
        xplogErrA("Error: invalid socket\n");
        return -2;
    }
    const int result = SSL_accept(handle->connection);
    if (result != 1) {
        xplogErrA("Error: SSL_accept() failed: reason=%d\n", SSL_get_error(handle->connection, result));
        return -3;
    }
    return 0;
}

int ssl_check_peer(agent_ssl* handle) {
    if (handle_missing(handle)) return -1;
    X509* certificate = handle->connection ? SSL_get1_peer_certificate(handle->connection) : nullptr;
    if (!certificate) {
        xplogErrA("Error: Can't get certificate from peer\n");
        return -2;
    }
    X509_free(certificate);
    if (SSL_get_verify_result(handle->connection) != X509_V_OK) {
        xplogErrA("Error: Certificate doesn't verify\n");
        return -4;
    }
    if (!chain_within_dates(handle->connection)) xplogErrA("Warning: Certificate time range does not match\n");
    return 0;
}

int ssl_send_keepalive(agent_ssl* handle) {
    if (handle_missing(handle)) return -1;
    const int result = SSL_write(handle->connection, " ", 1);
    if (result > 0) return 0;
    return SSL_get_error(handle->connection, result) == SSL_ERROR_ZERO_RETURN ? -2 : -3;
}

void ssl_close(agent_ssl* handle) {
    if (!handle) return;
    ERR_clear_error();
    if (handle->connection) {
        SSL_shutdown(handle->connection);
        if (SSL_shutdown(handle->connection) == 0) {
            shutdown(handle->socket, SD_SEND);
            SSL_shutdown(handle->connection);
        }
        SSL_free(handle->connection);
        handle->connection = nullptr;
    }
    if (handle->socket != INVALID_SOCKET) {
        icnet_socket_close(static_cast<int>(handle->socket));
        handle->socket = INVALID_SOCKET;
    }
}

void ssl_free(agent_ssl* handle) {
    if (handle_missing(handle)) return;
    ssl_close(handle);
    if (handle->context) SSL_CTX_free(handle->context);
    handle->context = nullptr;
}

int ssl_password_callback(char* buffer, int size, int, void* password) {
    if (!password) return 0;
    const int length = static_cast<int>(std::strlen(static_cast<const char*>(password)));
    if (length + 1 > size) return 0;
    std::memcpy(buffer, password, length + 1);
    return length;
}

uio_t* uio_new_ssl(agent_ssl* handle, int flags) {
    if (!handle || !handle->connection) return nullptr;
    return uio_new_transport(uio_transport{handle->connection, read_tls, write_tls}, flags);
}

std::uint32_t agent_crc32(std::string_view bytes) { return crc32_running().add(bytes); }

}  // namespace vemo::agent
