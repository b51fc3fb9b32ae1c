// What the two files that use Little CMS 2 itself share: owners of its
// profiles and curves, and the checks that make a profile into a choice.
#ifndef HUESPIN_DECODE_LCMS_PROFILE_H
#define HUESPIN_DECODE_LCMS_PROFILE_H

#include "decode/colour_profile.h"

#include <lcms2.h>

#include <memory>
#include <string>

struct ProfileCloser {
    void operator()(void *profile) const
    {
        cmsCloseProfile(profile);
    }
};
using Profile = std::unique_ptr<void, ProfileCloser>;

struct CurveFreer {
    void operator()(cmsToneCurve *curve) const
    {
        cmsFreeToneCurve(curve);
    }
};
using Curve = std::unique_ptr<cmsToneCurve, CurveFreer>;

// Keeps lcms2 from printing its errors, which come back as values.
void silence_lcms2();

// A profile, named name, checked against the samples and made into a
// conversion to sRGB, or none when it is sRGB already.
ProfileChoice lcms_profile_choice(const Profile &profile, ProfileInput input, std::string name);

#endif
