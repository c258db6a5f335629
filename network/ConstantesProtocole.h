#pragma once
// The values of the client/server protocol that are ours to choose, in one place: the frame
// codec, the exchange ciphers and any program that talks to them (test peers included) read
// them from here, so both ends always agree. Plain C++ only, no library header; the socket
// error codes are the socket layer's own table.

#include "platform/net/CodesErreurSocket.h"

#include <cstdint>

namespace orv {

// Key texts built from logins and passwords: one marker at each end and one-character
// separators. They are control characters that nobody can type into a login or a password, so
// ("a" + sep + "b|c") and ("a|b" + sep + "c") never build the same key text.
inline constexpr char16_t MarqueurCleTexte = u'\u0002';
inline constexpr char16_t SeparateurLogins = u'\u001F';
inline constexpr char16_t SeparateurLoginMotDePasse = u'\u001E';
inline constexpr char16_t SeparateurPaires = u'\u001D';

// zlib compression level of frames: the library's default, or level 1 where speed matters
// more than size (a setting of the communication object). Both decode the same way.
inline constexpr int NiveauCompressionDefaut = -1;
inline constexpr int NiveauCompressionRapide = 1;
// Messages (header and data) shorter than this are sent as zlib streams of stored blocks:
// deflating a handshake answer or a small call saves a few bytes and costs more than the rest of
// the frame's encoding. Any inflater reads them, so the peers need not know. A service call's
// answer carries the order's 258-byte name and the serialised order around its result, about
// 1.3 KiB for a short text: deflating that at the default level took longer than the whole rest
// of the call, for a thousand bytes saved on the wire.
inline constexpr uint32_t TailleMaxMessageStocke = 1536;

// The largest piece handed to a socket's send in one call from a connection's pending bytes.
inline constexpr uint32_t TailleMorceauEnvoi = 1024;
// The largest piece of a frame sent at once when nothing is pending: the frame is handed from
// where it lies, so a larger piece copies nothing and saves a system call per KiB; what the
// socket does not take is kept as before.
inline constexpr uint32_t TailleMorceauEnvoiDirect = 64 * 1024;
// The largest block taken from a socket in one read, whatever the socket says is waiting.
inline constexpr uint32_t TailleMaxLectureSocket = 256 * 1024;
// The same before the connection is authenticated: a handshake's frames are a few KiB, and what
// a read took stays in the connection's queue while its reading is paused.
inline constexpr uint32_t TailleMaxLectureAvantAuthentification = 16 * 1024;
// The receive buffer the system gives an unauthenticated connection (it doubles it for its own
// book-keeping): what a peer sends beyond waits on its side, not in this machine's memory.
inline constexpr int TailleReceptionSystemeAvantAuthentification = 8 * 1024;

// The ceiling of every size of the protocol: an order row's bounds, a frame's payload and a
// connection's pending output.
inline constexpr uint32_t PlafondTailleOrdre = 0xC800000;
// A frame's payload before the connection is authenticated: the largest handshake order is
// 10,240 bytes, so a larger frame there can only be an attack on memory.
inline constexpr uint32_t TailleMaxTrameAvantAuthentification = 64 * 1024;
// The most a message's data may inflate to before the connection is authenticated: what the
// handshake's largest order (the host record) carries. The data of an order of a later step is
// not inflated at all; the frame is refused from its header.
inline constexpr uint32_t TailleMaxDonneesAvantAuthentification = 10240;
// Pending output of a connection before it is authenticated.
inline constexpr uint32_t TailleMaxSortieAvantAuthentification = 1024 * 1024;
// Past this much pending output, a connection that is not authenticated is read no more until
// it has taken its answers: a peer that asks without reading slows itself down instead of
// making the server answer into memory.
inline constexpr uint32_t TailleSortieContrePression = 64 * 1024;
// Of which the server's own queue may hold this much: the rest is the system's.
inline constexpr uint32_t TailleSortieTenueAvantAuthentification = 12 * 1024;
// The work a connection may give the loop before it authenticates: whole frames handled (a
// login takes a handful, a few failed passwords a few more), and refusals (a call, an order
// of a later step) answered before it goes; a host request past its allowance is a refusal
// too many at once. The frames of one address's unauthenticated connections together draw on
// an allowance that refills every second, so that many connections cannot add up what one may
// not do.
inline constexpr uint32_t TramesMaxAvantAuthentificationDefaut = 64;
inline constexpr uint32_t RefusMaxAvantAuthentificationDefaut = 4;
inline constexpr uint32_t RafaleTramesAdresseAvantAuthentificationDefaut = 2048;
inline constexpr uint32_t TramesAdresseParSecondeAvantAuthentificationDefaut = 512;
// Every frame of every unauthenticated connection also draws on one allowance of the loop's,
// refilled every second: the allowances of many addresses, each within its own, add up to more
// than one loop serves beside the logins under way. Once it is spent, an address still has its
// share of the loop: one connection's bound at once (a few logins, each a host record, an
// identification and an authentication, and passwords mistyped, given back once logged in),
// refilled at the loop's rate divided among the addresses heard from lately, so that the shares
// together never pass the loop's rate: the addresses that spend the loop's allowance are
// refused, a quiet one is not.
inline constexpr uint32_t RafaleTramesBoucleAvantAuthentificationDefaut = 16384;
inline constexpr uint32_t TramesBoucleParSecondeAvantAuthentificationDefaut = 8192;
inline constexpr uint32_t RafalePartBoucleAdresseDefaut = TramesMaxAvantAuthentificationDefaut;
// Before authentication a frame counts, in those bounds, as one frame more for each this many
// bytes its data unpacked to: forty bytes on the wire that inflate to a host record of 10,240
// bytes cost the loop what the eleven plain frames would, and are counted so. Every handshake
// order a program sends is smaller, and counts as one.
inline constexpr uint32_t OctetsParTrameAvantAuthentification = 1024;
// Host requests a connection is answered at once, then one more per interval (ms): a program
// asks once or twice per connection.
inline constexpr int RafaleDemandesHost = 8;
inline constexpr int IntervalleDemandesHostMs = 1000;
// The buffers of connections gone that make it worth giving the allocator's free memory back
// to the system at the next sweep.
inline constexpr uint64_t SeuilMemoireARendre = 8ull * 1024 * 1024;
// All the partial frames a server holds for its connections together: one frame may reach the
// ceiling above, but several connections may not each hold that much at once.
inline constexpr uint64_t BudgetTramesPartiellesDefaut = 256ull * 1024 * 1024;
// What the connections of one address may hold of that budget together before they are
// authenticated: a handshake's frames are a few KiB, so many peers behind one address still fit,
// while a crowd of connections from a few addresses cannot take the budget from everyone.
inline constexpr uint64_t PartTramesAdresseAvantAuthentificationDefaut = 4ull * 1024 * 1024;
// And what the connections not authenticated may hold of it together, whatever their addresses:
// one part of this many. Sixty-four addresses each within its share above would otherwise fill the
// whole budget at no cost (their frames are charged once whole), and a logged-in user's frame
// that came in two reads then found no room and cut its connection.
inline constexpr uint64_t PartsBudgetTramesParAvantAuthentification = 4;
// What the unauthenticated connections of one address may hold however full that quarter is: a
// handshake frame's worth (its data are TailleMaxDonneesAvantAuthentification at most). A crowd
// that held the quarter cut every program whose handshake frame came in two reads, while filling
// the rest of the budget sixteen KiB an address takes twelve thousand addresses.
inline constexpr uint64_t PartTramesAdresseHorsQuartAvantAuthentification = 16 * 1024;
// But never past one part of this many of the budget, those handshake frames' worth included: at
// sixteen KiB an address, twelve thousand addresses otherwise filled it, and a logged-in user's
// frame that came in two reads was cut again.
inline constexpr uint64_t PartsBudgetTramesMaxAvantAuthentification = 2;
// Beyond the budget, one part of this many more for the reads of logged-in connections that hold
// nothing and wait for no room: a login's steps and small calls, whole in one read, pass beside
// a budget the waiters fill, which otherwise held every login for as long as the budget stayed
// full. What such a read leaves of a frame begun is held there, and the connection then waits.
inline constexpr uint64_t PartsReserveLecturesNeuves = 16;
// One user's connections together (TPartsDecodages::Cle) hold at most a part of this many of the
// budget and the reserve, and never less than the floor: one account's many connections, each
// trickling a frame within its own bound, otherwise held all the room, and every other user's
// reads waited behind them. Eight users at their share fill the budget; the floor leaves a small
// budget's user some whole frames under the size read off the loop.
inline constexpr uint64_t PartsBudgetTramesUtilisateur = 8;
inline constexpr uint64_t PartTramesUtilisateurMin = 4 * 1024 * 1024;
// What a waiting frame must gain to count as progressing (or end): a peer that sends a byte
// now and then to keep its frame alive makes no progress.
inline constexpr uint64_t SeuilProgressionTrame = 4 * 1024;

// How long a connection may stay without proving who it is (identification, then
// authentication) before the server closes it, and how long a partial frame may wait for its
// next bytes; in milliseconds.
inline constexpr int DelaiIdentificationDefautMs = 30000;
inline constexpr int DelaiProgressionTrameDefautMs = 60000;
// Descriptors the server leaves to the rest of the process (files, journals, the UDP socket,
// the listener): its connections stay below the process's limit by that much, so that a new
// connection can always be taken.
inline constexpr int ReserveDescripteurs = 64;
// Handshakes under way, each the only place of its address, that a server at its limit passes
// over to find a connection to close before it closes the stalest of them.
inline constexpr int PoigneesSeulesPasseesMax = 64;

// Clients one intermediary may carry at once: a relay serves one site's users, far fewer than
// this, and every child costs a record and its buffers.
inline constexpr int NombreMaxEnfantsParConnexion = 1000;

// How long after activation a presence signal is still taken, in milliseconds.
inline constexpr int DelaiFenetrePresenceMs = 5000;

// A frame this small on the wire is a small one's when decoded off the loop: it may take the room
// the small frames have beside the budget (an interactive call's, which large frames must not
// keep waiting).
inline constexpr uint64_t TaillePetiteTrameDecodee = 32 * 1024;

} // namespace orv
