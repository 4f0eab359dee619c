#pragma once
// The stand-in server's side of the game server's UDP query protocol, so that the programs'
// query clients can be shown real answers by tests and the demo.
//
// It listens on 127.0.0.1 (never on another address) at the `port` of server.cfg (7777 when
// the line is missing) and answers:
//
//   'i'  password flag (a non-empty `password` line), players online, `maxplayers`, the
//        `hostname`, the mode (first word of `gamemode0`) and the `language` line;
//   'r'  a few fixed rules and `weburl`;
//   'c'  name and score of each player;
//   'd'  id, name, score and ping of each player;
//   'p'  the request's four bytes.
//
// A `query 0` line turns the answers off, as on the real server. Texts go out as the bytes of
// the files (windows-1251).
//
// The players are read at each request from players.txt in the working folder, so a test or
// the demo can change who is online while the server runs. One player per line:
//
//   <id> <name> [<score> [<ping>]]
//
// separated by blanks or tabs; the id is 0 to 255, the name up to 24 bytes without blanks,
// score a signed and ping an unsigned 32-bit number (0 when left out). Lines end in LF or
// CR LF; empty lines, lines beginning with '#' and lines that do not fit are skipped. At most
// 100 players are listed, like the real server; a missing file means nobody is online.
//
// The answers come from one thread that sleeps in a blocking receive: the stand-in uses no
// processor time while nobody asks. When the port is taken (the previous server still closing),
// binding is retried for a few seconds; after that the stand-in runs on without answers and
// says so on its standard error.

namespace standin {

void startQueryAnswerer();

}  // namespace standin
