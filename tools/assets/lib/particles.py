"""Writes the two particle effects as property lists in the particle-designer
format the engine reads. The source position stays (0, 0): the engine takes it
as the node's start position and the screens place the node themselves.
Bubble_BG_Part names its texture file (bubble.png, rendered from
art/bubble.svg); Complete_Part carries its star texture inline as gzip +
base64 data and names a file that is not shipped, so the engine's
embedded-texture path is the one that loads it."""
import base64
import gzip
import os
import plistlib
import sys

GL_ONE = 1
GL_SRC_ALPHA = 770
GL_ONE_MINUS_SRC_ALPHA = 771

COMMON = {
    "configName": "",
    "emitterType": 0,
    "radialAcceleration": 0.0, "radialAccelVariance": 0.0,
    "tangentialAcceleration": 0.0, "tangentialAccelVariance": 0.0,
    "sourcePositionx": 0.0, "sourcePositiony": 0.0,
    "rotationStart": 0.0, "rotationStartVariance": 0.0,
    "rotationEnd": 0.0, "rotationEndVariance": 0.0,
    "maxRadius": 0.0, "maxRadiusVariance": 0.0, "minRadius": 0.0,
    "rotatePerSecond": 0.0, "rotatePerSecondVariance": 0.0,
    "startColorVarianceRed": 0.0, "startColorVarianceGreen": 0.0,
    "startColorVarianceBlue": 0.0, "startColorVarianceAlpha": 0.0,
    "finishColorVarianceRed": 0.0, "finishColorVarianceGreen": 0.0,
    "finishColorVarianceBlue": 0.0, "finishColorVarianceAlpha": 0.0,
    "finishParticleSizeVariance": 0.0,
}


def bubbles():
    """Slow, sparse, translucent bubbles drifting up behind the pack list.
    The screen puts the emitter at its centre (384, 512); bubbles are born
    small anywhere across the screen, grow as they rise about 600 units and
    fade out, so they never pop in large or vanish abruptly."""
    p = dict(COMMON)
    p.update({
        "configName": "Bubble_BG_Part",
        "maxParticles": 36, "duration": -1.0,
        "angle": 90.0, "angleVariance": 12.0,
        "speed": 65.0, "speedVariance": 20.0,
        "particleLifespan": 9.0, "particleLifespanVariance": 3.0,
        "gravityx": 0.0, "gravityy": 4.0,
        "sourcePositionVariancex": 400.0, "sourcePositionVariancey": 480.0,
        "startParticleSize": 14.0, "startParticleSizeVariance": 8.0,
        "finishParticleSize": 60.0, "finishParticleSizeVariance": 20.0,
        "startColorRed": 0.9, "startColorGreen": 0.97, "startColorBlue": 1.0, "startColorAlpha": 0.6,
        "startColorVarianceRed": 0.1, "startColorVarianceAlpha": 0.15,
        "finishColorRed": 0.8, "finishColorGreen": 0.95, "finishColorBlue": 1.0, "finishColorAlpha": 0.0,
        "rotationStartVariance": 180.0,
        "blendFuncSource": GL_SRC_ALPHA, "blendFuncDestination": GL_ONE_MINUS_SRC_ALPHA,
        "textureFileName": "bubble.png",
    })
    return p


def burst(star_png):
    """A 0.5 s burst of coloured stars flung up and out from where the screen
    puts the emitter, tumbling and falling under gravity for about 1.2 s. At
    maxParticles / particleLifespan = 200 a second that is about 100 stars."""
    with open(star_png, "rb") as f:
        # mtime=0 keeps the gzip bytes, and so the list, identical across builds.
        packed = gzip.compress(f.read(), compresslevel=9, mtime=0)
    p = dict(COMMON)
    p.update({
        "configName": "Complete_Part",
        "maxParticles": 240, "duration": 0.5,
        "angle": 90.0, "angleVariance": 80.0,
        "speed": 520.0, "speedVariance": 180.0,
        "particleLifespan": 1.2, "particleLifespanVariance": 0.35,
        "gravityx": 0.0, "gravityy": -700.0,
        "sourcePositionVariancex": 30.0, "sourcePositionVariancey": 20.0,
        "startParticleSize": 40.0, "startParticleSizeVariance": 14.0,
        "finishParticleSize": 14.0, "finishParticleSizeVariance": 6.0,
        "rotationStart": 0.0, "rotationStartVariance": 180.0,
        "rotationEnd": 360.0, "rotationEndVariance": 360.0,
        # Each channel varies on its own, so every star gets its own bright colour.
        "startColorRed": 0.85, "startColorGreen": 0.7, "startColorBlue": 0.65, "startColorAlpha": 1.0,
        "startColorVarianceRed": 0.15, "startColorVarianceGreen": 0.3, "startColorVarianceBlue": 0.35,
        "finishColorRed": 0.9, "finishColorGreen": 0.7, "finishColorBlue": 0.75, "finishColorAlpha": 0.15,
        "finishColorVarianceRed": 0.1, "finishColorVarianceGreen": 0.3, "finishColorVarianceBlue": 0.25,
        # Plain alpha blending: additive stars would wash out to white on the
        # light play-screen background.
        "blendFuncSource": GL_SRC_ALPHA, "blendFuncDestination": GL_ONE_MINUS_SRC_ALPHA,
        "textureFileName": "Complete_Part_star.png",
        "textureImageData": base64.b64encode(packed).decode("ascii"),
    })
    return p


def main(out_dir, work_dir):
    star = os.path.join(out_dir, "star.png")
    for name, data in (("Bubble_BG_Part", bubbles()), ("Complete_Part", burst(star))):
        with open(os.path.join(out_dir, name + ".plist"), "wb") as f:
            plistlib.dump(data, f, sort_keys=True)
    # The burst's texture lives only inside its list.
    os.remove(star)
    print("particles: 2 effects")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
