// Texts an installation registers for a camera model, sent as they stand
// over the grabber's serial line: "command.<name>" of the model's section
// "CAMERA\<model>", its last character separating the texts. Every serial
// camera family's detection sends the "preopen" list before its view opens.
#pragma once

class grabbase3;
class qRegistry;
struct VIEWSTRINGINFO;

// Longest model text that names a section (the section name itself is
// "CAMERA\" and the model).
enum { REGISTEREDCOMMAND_MODELCHARS = 63 };

// Writes "CAMERA\<model>" into dst: 1, or 0 (dst empty) when the model text
// cannot name a section file: empty, over 63 characters, or holding "/",
// "\", "..", or a control byte, or when dst is too small.
int registry_camera_section(char *dst, int size, const char *model);

// Sends each text of "command.<name>" of the identity's model section,
// followed by a carriage return, without a port suffix and with the port's
// standing time-out; replies are read and not checked. A value of at most
// one character sends nothing; two separators in a row send an empty text;
// each text is cut to 127 characters. The suffix is not read. Answers 1,
// or the last negative exchange result (the other texts are still sent).
int submit_registered_command(qRegistry &registry, const char *name, grabbase3 *grabber,
			      const VIEWSTRINGINFO &identity, const char *suffix);
