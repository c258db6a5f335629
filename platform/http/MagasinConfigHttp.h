#pragma once
// What the listener takes from the machine's HTTP configuration store (the folder the
// configuration tool writes as root): the reservations that keep a prefix for other accounts
// and the certificate bound to an address and a port. Read here, below the tool's own library,
// so that the listener trusts the same files without depending on it.
//
// A store that is missing is no store: the listener behaves as it did without one. A store that
// someone other than its owner may write is not trusted at all (nothing from it binds, nothing
// in it reserves), since whoever may write it chooses the certificate that answers.

#include <cstdint>
#include <optional>
#include <string>
#include <sys/types.h>

namespace orv {

struct TypeCertificatEcoute
{
    std::string Pem;
    std::string PemCle;
};

class TMagasinConfigHttp
{
public:
    // Looks at the folder now; the files themselves are read on each question, so that a change
    // made by the tool counts at the next registration.
    TMagasinConfigHttp(std::string ADossier, uid_t AProprietaire);

    bool Present() const { return FPresent; }
    bool Sur() const { return FSur; }

    // Empty when the process may listen on the prefix; otherwise why it may not. A prefix
    // without a reservation stays free, as before the store existed.
    std::string MotifRefusReservation(const std::string& APrefixe) const;

    // The certificate bound to AAdresse (IP text) and APort, checked as the configuration tool
    // checks it (server purpose, the key that is the certificate's, today within its dates);
    // nothing, with AMotif said, otherwise.
    std::optional<TypeCertificatEcoute> CertificatPour(const std::string& AAdresse, uint16_t APort,
                                                       std::string& AMotif) const;

    // The same check on its own; empty when the certificate may serve.
    static std::string MotifRefusCertificat(const TypeCertificatEcoute& ACertificat);

private:
    bool FichierSur(const std::string& AChemin, bool ADossier) const;
    std::optional<std::string> Lire(const std::string& ANom, std::size_t ALimite) const;

    std::string FDossier;
    uid_t FProprietaire;
    bool FPresent = false;
    bool FSur = false;
};

} // namespace orv
