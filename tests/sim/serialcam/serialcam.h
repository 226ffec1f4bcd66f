// What a simulated camera on a serial line offers its transport: the
// simulated grabber module's serial line and the Phoenix stand-in's Camera
// Link serial channel hand it each command and take its reply, tell it the
// line speed, and pass on writes to the camera control lines. The reply is
// the camera's whole answer; a camera that scripts how it travels (in
// pieces, or a fault of the line instead) answers through respond(), which
// a transport that can deliver pieces asks instead of answer().
#pragma once

#include <string>
#include <vector>

// One answer as the line delivers it: the pieces in order (each read of the
// host takes the next one; none: silence), or a fault of the line (a
// negative code the transport's exchange answers) instead.
struct serialreply
{
	int fault = 0;
	std::vector<std::string> pieces;
};

class serialcam
{
public:
	// State of a camera control line as the host drives it.
	enum ccstate {
		CC_LOW = 1,
		CC_HIGH = 2,
		CC_EXPOSURE = 4,		// follows the grabber's exposure pulse
		CC_EXPOSURE_INVERTED = 8,	// the same, inverted
	};

	virtual ~serialcam() {}

	// Answers one command (with its line end). Empty: the camera stays
	// silent.
	virtual std::string answer(const std::string &command) = 0;
	// The same answer as the line delivers it; by default answer() in one
	// piece.
	virtual serialreply respond(const std::string &command)
	{
		serialreply r;
		std::string a = answer(command);
		if (!a.empty())
			r.pieces.push_back(a);
		return r;
	}
	// The host set the line to `baud`.
	virtual void set_baud(int baud) = 0;
	// The host set the line with this text ("384,n,8,1": baud in hundreds,
	// parity, data bits, stop bits); a camera that minds more than the
	// speed reads it here.
	virtual void set_line(const std::string &) {}
	// Control line `line` (1 to 4) is now driven as `state`.
	virtual void set_ccline(int line, int state) = 0;
	// The exposure pulse reached the lines that follow it.
	virtual void pulse() = 0;
	// Whether the camera keeps what it received in memory for a test to
	// read back (on by default). A long-running process turns it off: its
	// camera then grows with nothing it is sent; a transcript file still
	// receives every line.
	virtual void set_memorylog(bool) {}
};
