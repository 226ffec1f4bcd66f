// The register space behind a simulated USB3 Vision camera's IIDC2 base
// taken from the IIDC2 camera model: an IIDC2 camera description file (or
// text) of tests/sim/iidc2/cameras/ loaded into an iidc2sim, whose register
// base the camera's bootstrap then names as its IIDC2 base. A failed access
// answers GenCP's invalid-parameter status. The camera's image registers
// size the stream.
#pragma once

#include <string>

#include "iidc2sim.h"
#include "u3vcam.h"

class u3v_iidc2space : public u3v_registerspace
{
public:
	u3v_iidc2space() = default;

	// False with the reason when the description does not load.
	bool load(const std::string &path, std::string *error = nullptr) { return m_camera.load(path, error); }
	iidc2sim &camera() { return m_camera; }

	uint16_t read(uint64_t offset, uint8_t *data, uint32_t bytes) override;
	uint16_t write(uint64_t offset, const uint8_t *data, uint32_t bytes) override;
	// One image is the IMAGE SIZE rectangle in the pixel format PIXEL
	// CODING and PIXEL SIZE give (two pixels in three bytes packed), a
	// payload FRAME BUNDLE NUMBER of them while FRAME BUNDLE MODE is on.
	bool streamgeometry(u3v_streamgeometry &g) override;

	// A camera configuration whose IIDC2 base is this space's register base.
	u3vcam_config config(u3vcam_config base = u3vcam_config()) const;

private:
	iidc2sim m_camera;
};
