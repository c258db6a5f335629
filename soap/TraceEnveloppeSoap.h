#pragma once
// The posted envelope as the traces write it: from the document the server read, never from its
// bytes, so that a secret is masked whatever XML form carried it (CDATA, split sections,
// comments, character references, a reference to another element, any prefix). Secret: an
// element or an attribute whose name speaks of a password or a secret, and the element such an
// element refers to; each such value read is masked too wherever else it stands in a text or an
// attribute. Comments and instructions, which the server does not read, are left out.

#include "soap/InvocateurSoap.h"

#include "platform/rtl/ResourceString.h"

#include <QString>

namespace orv {

ORV_RESOURCESTRING(TraceEnveloppeSoap_RS_CorpsIlisible_D,
                   u"[corps de %d octets non écrit : le serveur n'a pas pu le lire comme un document XML]")
ORV_RESOURCESTRING(TraceEnveloppeSoap_RS_CorpsNonLu_D,
                   u"[corps de %d octets non écrit : l'appel a été refusé avant que ses valeurs soient lues]")
ORV_RESOURCESTRING(TraceEnveloppeSoap_RS_SecretsInconnus_D,
                   u"[corps de %d octets non écrit : ses secrets ne peuvent pas tous être masqués]")
ORV_RESOURCESTRING(TraceEnveloppeSoap_RS_CorpsTropLong_D,
                   u"[corps de %d octets non écrit : il serait plus de trois fois plus long une fois écrit]")

// ATaille: the size of the body as received. A body the server could not parse, one with more
// secret values (or longer ones) than are masked in one pass, one whose secret refers to an
// element that cannot be found, or one that would take over three times its size once written
// (escaped), is not written: a note with its size stands for it.
QString TraceEnveloppeSoap(const TLectureSoap& ALecture, int64_t ATaille);

} // namespace orv
